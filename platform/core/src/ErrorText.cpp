#include "core/Error.h"

namespace core {

const char* HostErrorText(int number) {
    switch (number) {
        case kErrInvalidProcedureCall: return "Invalid procedure call or argument";
        case kErrOverflow: return "Overflow";
        case kErrOutOfMemory: return "Out of memory";
        case kErrSubscriptOutOfRange: return "Subscript out of range";
        case kErrTypeMismatch: return "Type mismatch";
        case kErrFileNotFound: return "File not found";
        case kErrFileAlreadyOpen: return "File already open";
        case kErrDeviceIO: return "Device I/O error";
        case kErrDiskFull: return "Disk full";
        case kErrInputPastEnd: return "Input past end of file";
        case kErrBadFileName: return "Bad file name";
        case kErrPermissionDenied: return "Permission denied";
        case kErrPathNotFound: return "Path not found";
        case kErrObjectVariableNotSet: return "Object variable or With block variable not set";
        case kErrInvalidUseOfNull: return "Invalid use of Null";
        case kErrInvalidFileFormat: return "Invalid file format";
        case kErrDataValueNotFound: return "Data value named not found";
        case kErrInvalidPropertyValue: return "Invalid property value";
        case kErrObjectRequired: return "Object required";
        case kErrCantCreateObject: return "ActiveX component can't create object";
        case kErrNoAutomation: return "Class doesn't support Automation";
        case kErrNotSupported: return "Object doesn't support this property or method";
        case kErrAutomation: return "Automation error";
        case kErrParamNotFound: return "Named argument not found";
        case kErrArgumentNotOptional: return "Argument not optional";
        case kErrWrongArgCount: return "Wrong number of arguments or invalid property assignment";
        case kErrInvalidPicture: return "Invalid picture";
        case kErrCancel: return "Cancel was selected";
        default: return "";
    }
}

}  // namespace core
