#!/usr/bin/env bash
# Installs everything KAVLA needs to build, test and run, from Debian 12's own packages.
# A -dev package whose pkg-config file links a library it does not depend on brings that
# library's -dev package here too (xlsxwriter links zlib).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libjpeg-dev libsuitesparse-dev
  # an optimised BLAS and LAPACK, which Debian's alternatives then give to SuiteSparse, ARPACK
  # and LAPACK: the sparse factorisation of a large singular system spends its time in dense
  # kernels, some 3.5 times faster here than in the reference BLAS (a randomly coupled block of
  # 20,000 columns: 31 s, not 108 s). The serial build: it starts no thread pool, so the forked
  # child that factorises is safe and the results repeat exactly from run to run.
  libopenblas0-serial
  # LAPACK's singular value decomposition in double, which the pseudo-inverse of a block of a few
  # thousand columns runs on (OpenBLAS's, through the same alternatives)
  liblapack-dev
  # the spectral radius of a loop of thousands of processes (structural analysis, stability):
  # ARPACK's implicitly restarted Arnoldi iteration needs only products with the sparse matrix
  libarpack2-dev
  libxlsxwriter-dev zlib1g-dev liborcus-dev libfreexl-dev poppler-utils
  clang libclang-rt-14-dev
  # bench/bench_streamimport.cpp measures the import readers beside a plain pass of libxml2's
  # reader over the same files, and the EcoSpold writer's test has it judge whether a document
  # is well-formed; the program does not use it
  libxml2-dev
  # scripts/run.sh starts the program under a virtual X server on a machine without a display
  xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
