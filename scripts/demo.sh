#!/usr/bin/env bash
# Sets everything up, builds the tool and renders the bundled example chart.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
xelt_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target xeltgraf
out="$PWD/build/ventas.png"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  build/tools/xeltgraf dibujar examples/ventas.csv -t "Ventas de 2026" -m -o "$out"
echo "Gráfico dibujado: $out"
