// hold_file.exe FILE PROGRAM [ARGUMENTS]: keeps FILE open, shared with no
// one, as another program may hold it, while PROGRAM runs; for the tests
// under wine. Ends with the program's exit code; 120 and more when the file
// or the program could not be had.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 120;
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 121;

  std::wstring commandLine;
  for (int i = 2; i < argc; ++i) commandLine += L"\"" + std::wstring(argv[i]) + L"\" ";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child))
    return 122;
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  return static_cast<int>(code);
}
