#include "host/windows/names.hpp"

#include <windows.h>

#include "host/windows/utf16.hpp"

namespace host::windows {

std::wstring systemName(std::string_view name) {
  std::wstring wide = toUtf16(name);
  // The plain form is kept wherever it works: only it knows the devices
  // (CON, NUL, ...) and takes / for \.
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed < MAX_PATH) return wide;
  std::wstring full(needed, L'\0');
  const DWORD n = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (n == 0 || n >= needed) return wide;
  full.resize(n);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}

unsigned long replacingAttributes(const std::wstring& name) noexcept {
  constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const DWORD now = ::GetFileAttributesW(name.c_str());
  if (now == INVALID_FILE_ATTRIBUTES || (now & Kept) == 0) return FILE_ATTRIBUTE_NORMAL;
  return now & Kept;
}

}  // namespace host::windows
