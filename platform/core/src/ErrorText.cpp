/*
 * Maps host error numbers to their standard message texts through a fixed table searched in order.
 */
#include "core/Error.h"

namespace core {
namespace {

// One table row pairing an error number with its static message.
struct ErrorText {
    int number;
    const char* text;
};

// HostErrorText searches this linearly, so if a number appeared twice only its first row would
// ever be returned.
constexpr ErrorText kTexts[] = {
    {kErrInvalidProcedureCall, "Invalid procedure call or argument"},
    {kErrOverflow, "Overflow"},
    {kErrOutOfMemory, "Out of memory"},
    {kErrSubscriptOutOfRange, "Subscript out of range"},
    {kErrTypeMismatch, "Type mismatch"},
    {kErrFileNotFound, "File not found"},
    {kErrFileAlreadyOpen, "File already open"},
    {kErrDeviceIO, "Device I/O error"},
    {kErrDiskFull, "Disk full"},
    {kErrInputPastEnd, "Input past end of file"},
    {kErrBadFileName, "Bad file name"},
    {kErrPermissionDenied, "Permission denied"},
    {kErrPathNotFound, "Path not found"},
    {kErrObjectVariableNotSet, "Object variable or With block variable not set"},
    {kErrInvalidUseOfNull, "Invalid use of Null"},
    {kErrInvalidFileFormat, "Invalid file format"},
    {kErrDataValueNotFound, "Data value named not found"},
    {kErrInvalidPropertyValue, "Invalid property value"},
    {kErrObjectRequired, "Object required"},
    {kErrCantCreateObject, "ActiveX component can't create object"},
    {kErrNoAutomation, "Class doesn't support Automation"},
    {kErrNotSupported, "Object doesn't support this property or method"},
    {kErrAutomation, "Automation error"},
    {kErrParamNotFound, "Named argument not found"},
    {kErrArgumentNotOptional, "Argument not optional"},
    {kErrWrongArgCount, "Wrong number of arguments or invalid property assignment"},
    {kErrInvalidPicture, "Invalid picture"},
    {kErrCancel, "Cancel was selected"},
};

}  // namespace

// Walks the rows on each call, so lookup cost grows with the table. Numbers absent from the table
// give an empty text rather than a null pointer, so the result can always be used as a C string.
const char* HostErrorText(int number) {
    for (const ErrorText& e : kTexts)
        if (e.number == number) return e.text;
    return "";
}

}  // namespace core
