// numerics/errors.h: every exception KAVLA raises, one class per name, under one base.
// The message is the text the user sees, so the default texts below are fixed words
// of the program and callers compare against them.
#pragma once

#include <stdexcept>
#include <string>

struct KavlaError : std::runtime_error {
    using std::runtime_error::runtime_error;
    ~KavlaError() override;
};

// An index, size or capacity out of range, or a result object too small.
struct ERangeError : KavlaError {
    ERangeError() : KavlaError("Range check error") {}
    using KavlaError::KavlaError;
};

// Argument and size errors: "Invalid argument", "Arrays of incompatible dimension",
// "Non-square matrix", "Elements of set are incompatible", "Singular matrix" (Crout only).
struct EInvalidArgument : KavlaError {
    EInvalidArgument() : KavlaError("Invalid argument") {}
    using KavlaError::KavlaError;
};

// Numerical breakdowns: "too many iterations", "Could not evaluate operation",
// "Invalid element in array", "Array has no variation".
struct EInvalidOp : KavlaError {
    EInvalidOp() : KavlaError("Could not evaluate operation") {}
    using KavlaError::KavlaError;
};

struct ESparseFull : KavlaError {
    ESparseFull() : KavlaError("Sparse matrix full") {}
    using KavlaError::KavlaError;
};

struct EMethodNotAvailable : KavlaError {
    EMethodNotAvailable() : KavlaError("Method not available") {}
    using KavlaError::KavlaError;
};

// Solver objects: "Clear method not executed" (setter after a successful execute),
// "Prior method not executed" (result asked for before one).
struct ENotExecuted : KavlaError {
    using KavlaError::KavlaError;
};

// "'" + text + "' is not a valid num value" and its siblings for other value kinds.
struct EConvertError : KavlaError {
    using KavlaError::KavlaError;
};

// "Error accessing a file" and the input/output texts of the text-file layer.
struct EFileError : KavlaError {
    EFileError() : KavlaError("Error accessing a file") {}
    using KavlaError::KavlaError;
};

struct ERegistryError : KavlaError {
    ERegistryError() : KavlaError("Error accessing the registry") {}
    using KavlaError::KavlaError;
};

struct ERecompile : KavlaError {
    ERecompile() : KavlaError("Recompile with other settings of num, int, count or sparse") {}
    using KavlaError::KavlaError;
};

// Memory ran out for a piece of work an analysis asked for: the message names the work and says
// that the project is as it was (std::bad_alloc says nothing a user can act on).
struct EOutOfMemory : KavlaError {
    using KavlaError::KavlaError;
};

// The texts used in more than one place, so that a typo cannot split them.
namespace errortext {
inline constexpr const char* invalid_argument = "Invalid argument";
inline constexpr const char* incompatible_dimension = "Arrays of incompatible dimension";
inline constexpr const char* non_square = "Non-square matrix";
inline constexpr const char* incompatible_elements = "Elements of set are incompatible";
inline constexpr const char* singular_matrix = "Singular matrix";
inline constexpr const char* too_many_iterations = "too many iterations";
inline constexpr const char* could_not_evaluate = "Could not evaluate operation";
inline constexpr const char* invalid_element = "Invalid element in array";
inline constexpr const char* no_variation = "Array has no variation";
inline constexpr const char* clear_not_executed = "Clear method not executed";
inline constexpr const char* prior_not_executed = "Prior method not executed";
}  // namespace errortext
