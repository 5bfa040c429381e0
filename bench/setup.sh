#!/usr/bin/env bash
# Installs what bench/run.sh needs beyond the build's own packages
# (scripts/deps.sh): the peers and the measuring tools. Debian 12 packages
# through apt-get only; as root it installs, otherwise it prints the command.
set -euo pipefail

XELT_BENCH_PACKAGES=(
  libbenchmark-dev   # Google Benchmark
  qt6-charts-dev     # the in-process peer, Qt Charts
  libpng-dev         # PNG encoders the tool's is measured against (also in the build's list)
  libdeflate-dev     # the same
  gnuplot-nox        # the whole-process peer (pngcairo terminal)
  python3-matplotlib # the batch's Python peer (bench/matplotlib_bars.py)
  hyperfine          # whole-process timing
  time               # /usr/bin/time: peak memory of a process
  jq                 # reads the benchmarks' JSON
)

missing=()
for p in "${XELT_BENCH_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
