/*
 * Error types for dataref lookups: each derives from LookupException, itself a std::runtime_error,
 * so one catch clause takes any lookup failure.
 */
#pragma once
#include <stdexcept>
#include <string>

namespace PPL {

// ReadWrite is the bitwise OR of ReadOnly and WriteOnly.
enum RWType { ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 };

class LookupException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NotFoundException : public LookupException {
public:
    using LookupException::LookupException;
};

class IncompatibleTypeException : public LookupException {
public:
    using LookupException::LookupException;
};

class NotWriteableException : public LookupException {
public:
    using LookupException::LookupException;
};

}  // namespace PPL
