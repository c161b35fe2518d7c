#!/bin/sh
# Builds everything and runs the whole test suite.
. "$(dirname "$0")/setup.sh"

ctest --test-dir build --output-on-failure -j "$(nproc)"
