// numerics/detail/blas.h: the few routines of the BLAS and LAPACK that the dense and sparse
// decompositions call (Fortran interfaces, column-major, every argument by address), and the
// speed of the machine's BLAS, which the estimates of their work read.
#pragma once

extern "C" {
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c, const int* ldc);
void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u, const int* ldu,
             double* vt, const int* ldvt, double* work, const int* lwork, int* iwork, int* info);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork, int* info);
void dorgqr_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau, double* work,
             const int* lwork, int* info);
}

namespace numerics::detail {

// The seconds per operation of the dense kernels of the BLAS this process runs with, measured
// at the first call of a run: an optimised BLAS is some 25 times faster than the reference one,
// which no constant knows.
double secondsperkernelflop();
// Measures it again (some 60 ms), for the estimates after it: a figure taken at a busy or a quiet
// moment of the machine says little of another.
void remeasurekernelflop();

}  // namespace numerics::detail
