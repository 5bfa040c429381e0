#!/usr/bin/env bash
# Runs the shell commands of README.md in order, as a user would from a
# fresh clone, in a scratch copy of the repository's files, so that the
# README cannot promise a command that fails. It builds nothing: the tool is
# the built one ($XELTGRAF), "build" is the finished build tree
# ($XELT_BUILD_DIR), and an install goes under the scratch folder
# (DESTDIR, and HOME for ~/.local). Commands that need a display, Designer or
# that set up and build the project themselves are listed as skipped, with
# the reason; `xeltgraf ver` runs offscreen until a timeout ends it.
set -uo pipefail
: "${XELTGRAF:?the built xeltgraf}" "${XELT_SOURCE_DIR:?the source tree}" "${XELT_BUILD_DIR:?the build tree}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/clone" "$scratch/home"
# What a clone holds: the tracked files (the build stays where it is);
# outside a git checkout, the folders the README's commands read.
if git -C "$XELT_SOURCE_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$XELT_SOURCE_DIR" ls-files -z | (cd "$XELT_SOURCE_DIR" && xargs -0 cp --parents -t "$scratch/clone")
else
  cp -r "$XELT_SOURCE_DIR/README.md" "$XELT_SOURCE_DIR/examples" "$XELT_SOURCE_DIR/scripts" "$scratch/clone/"
  mkdir -p "$scratch/clone/tests/tools" && cp -r "$XELT_SOURCE_DIR/tests/tools/data" "$scratch/clone/tests/tools/"
fi
cd "$scratch/clone"
export HOME="$scratch/home" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

xeltgraf() {
  if [ "${1:-}" = ver ]; then
    # A window that opens and keeps running until stopped has done its part.
    QT_QPA_PLATFORM=offscreen timeout 5 "$XELTGRAF" "$@"
    local rc=$?
    [ "$rc" -eq 124 ] && return 0
    return "$rc"
  fi
  "$XELTGRAF" "$@"
}
cmake() {
  local args=() a
  for a in "$@"; do
    [ "$a" = build ] && a=$XELT_BUILD_DIR
    args+=("$a")
  done
  case "${args[0]:-}" in
    --build) echo "  (the build is done: this runs on the finished build tree)"; return 0 ;;
    --install) DESTDIR="$scratch/root" command cmake "${args[@]}" >/dev/null ;;
    *) command cmake "${args[@]}" ;;
  esac
}
export -f xeltgraf cmake
export XELTGRAF XELT_BUILD_DIR scratch

# The lines of every ```sh block, in order.
mapfile -t commands < <(awk '/^```sh$/ {inside=1; next} /^```/ {inside=0} inside && NF' README.md)
[ "${#commands[@]}" -gt 0 ] || { echo "no sh blocks found in README.md"; exit 1; }

ran=0 skipped=0 failed=0
for line in "${commands[@]}"; do
  reason=""
  case "$line" in
    "bash scripts/"*) reason="installs packages and builds the project; this test runs on that build" ;;
    *designer) reason="opens Qt Designer, which needs a display" ;;
    "c++ main.cpp "*) reason="the reader's own program against an installed package; the package tests build theirs so" ;;
    "sudo apt-get "*|"dpkg-buildpackage "*)
      reason="builds or installs the Debian packages system-wide; the package.deb tests build them and a consumer" ;;
  esac
  if [ -n "$reason" ]; then
    echo "skipped: $line ($reason)"
    skipped=$((skipped + 1))
    continue
  fi
  if out=$(bash -c "$line" 2>&1); then
    echo "ran: $line"
    ran=$((ran + 1))
  else
    echo "FAILED (exit $?): $line"
    echo "$out" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
done
# What the -d example says it writes.
if ! ls graficos/*.png >/dev/null 2>&1; then
  echo "FAILED: the -d example wrote nothing into graficos/"
  failed=$((failed + 1))
fi
echo "README: $ran passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
