// Writes W(N) as CSV for the whole-process benchmarks:
// `workload_csv N OUT.csv`.
#include <cstdio>
#include <cstdlib>

#include "tests/support/workload.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("uso: workload_csv N SALIDA.csv\n", stderr);
        return 2;
    }
    const int n = std::atoi(argv[1]);
    if (n < 1 || !xelt::bench::WriteCsv(xelt::bench::Workload(n), argv[2])) return 1;
    return 0;
}
