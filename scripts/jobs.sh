#!/bin/sh
# Parallel jobs for builds and tests: the cores, at most 4 (a 2-core machine's memory fits 4
# compilers of this code, not more).
n=$(nproc 2>/dev/null || echo 2)
[ "$n" -gt 4 ] && n=4
echo "$n"
