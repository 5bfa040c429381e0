#!/usr/bin/python3
# The batch's peer in Python: the same bar chart as bench/gnuplot_bars.gp
# (title, navy bars with a black border, the names upright under them, the
# dotted average line with its "Media: " label), drawn by matplotlib's Agg
# backend for every name in a list, by a pool of as many processes as
# cores, each chart a task.
#
#   matplotlib_bars.py NAMES.txt DATA_DIR OUT_DIR WIDTH HEIGHT TITLE
#
# DATA_DIR/<name>.csv (nombre,valor with a header) becomes
# OUT_DIR/<name>.png, WIDTH x HEIGHT pixels.
import csv
import os
import sys
from multiprocessing import Pool

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

DATA, OUT, WIDTH, HEIGHT, TITLE = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
DPI = 100


def draw(name):
    names, values = [], []
    with open(os.path.join(DATA, name + ".csv"), newline="") as f:
        rows = csv.reader(f)
        next(rows)  # the header
        for row in rows:
            names.append(row[0])
            values.append(float(row[1]))
    fig, ax = plt.subplots(figsize=(WIDTH / DPI, HEIGHT / DPI), dpi=DPI)
    ax.bar(range(len(values)), values, width=1.0, color="#000080", edgecolor="black")
    ax.set_title(TITLE)
    ax.set_xticks(range(len(names)), names, rotation=90, fontsize=6)
    ax.set_ylim(bottom=0)
    mean = sum(values) / len(values) if values else 0
    ax.axhline(mean, linestyle=":", color="black")
    ax.annotate("Media: %.2f" % mean, xy=(0.5, mean), xycoords=("axes fraction", "data"), ha="center",
                va="bottom")
    fig.savefig(os.path.join(OUT, name + ".png"), dpi=DPI)
    plt.close(fig)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        todo = [line.strip() for line in f if line.strip()]
    with Pool(os.cpu_count()) as pool:
        pool.map(draw, todo, chunksize=8)
