/*
 * A FileVariable has two modes: bind and close leave it closed, and a successful create opens it.
 * Both write and close test the mode first, so a call out of order returns FileNotOpen and never
 * reaches the host. Host errors pass through runtime::fileError with the kind of call that met
 * them.
 */
#include "sampler/sample_file.hpp"

#include <cassert>

#include "host/file.hpp"
#include "host/process.hpp"
#include "runtime/file_errors.hpp"

namespace sampler {

namespace {
// Standard input, output and error are never closed here: the console and
// the report need them. Every other handle is the file's own.
constexpr int LastStandardHandle = host::StandardError;
}  // namespace

void bind(FileVariable& file, std::string_view name) {
  file = FileVariable{};
  const std::size_t n = name.copy(file.name.data(), FileVariable::MaxName);
  file.name[n] = '\0';
  file.mode = FileVariable::Mode::Closed;
}

host::IoResult create(FileVariable& file, std::uint16_t recordSize) {
  // This close's result is dropped, so its failure does not stop the new file.
  if (file.mode == FileVariable::Mode::InOut) close(file);

  const host::Created created = host::createFile(file.name.data());
  if (created.error != 0) return runtime::fileError(created.error, runtime::FileCall::Create);
  file.handle = created.handle;
  file.recordSize = recordSize;
  file.mode = FileVariable::Mode::InOut;
  return 0;
}

host::IoResult write(FileVariable& file, std::span<const std::uint8_t> record) {
  if (file.mode != FileVariable::Mode::InOut) return runtime::error::FileNotOpen;
  assert(record.size() == file.recordSize);
  return runtime::fileError(host::writeFile(file.handle, record.first(file.recordSize)),
                            runtime::FileCall::Write);
}

host::IoResult close(FileVariable& file) {
  if (file.mode != FileVariable::Mode::InOut) return runtime::error::FileNotOpen;
  // Set before the host call, so a failed close also leaves the mode closed.
  file.mode = FileVariable::Mode::Closed;
  if (file.handle <= LastStandardHandle) return 0;
  return runtime::fileError(host::closeFile(file.handle), runtime::FileCall::Close);
}

}  // namespace sampler
