#!/usr/bin/env python3
"""Random designs for `quorvel --calc -`, one a line: FU FO R log-uniform within the key bounds,
some whole, some with decimals. The same lines for the same seed on every machine."""
import math
import random
import sys


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 3000
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 20270102)

    def log_uniform(low, high):
        x = math.exp(rng.uniform(math.log(low), math.log(high)))
        return min(high, max(low, round(x, rng.choice((0, 0, 1, 3)))))

    for _ in range(count):
        print(log_uniform(10, 500000), log_uniform(10, 500000), log_uniform(10, 1000000))


main()
