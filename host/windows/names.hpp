// File names between the program (UTF-8) and the system (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace host::windows {

// `name` as the file calls take it: in UTF-16 as it is, or, when its full
// path is too long for that (MAX_PATH), that full path in the \\?\ form,
// which has no such limit.
std::wstring systemName(std::string_view name);

// The attributes with which CREATE_ALWAYS replaces file `name` (a system
// name): FILE_ATTRIBUTE_NORMAL, or the hidden and system attributes of the
// file there now, without which Windows refuses to replace such a file
// (access denied). Its other attributes are not kept; read-only still
// refuses.
unsigned long replacingAttributes(const std::wstring& name) noexcept;

}  // namespace host::windows
