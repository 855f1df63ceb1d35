// Any bytes as a program file: nothing crashes; a refusal names a line of the file and repeats
// what it found there short and visible; a program taken has no step under a second, keeps every
// rule, and is written and read back as the same program.

#include "events/program_file.h"
#include "events/step_check.h"
#include "shown_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The longest reason: a fixed text and at most 40 code points of a field, its mark and escapes.
constexpr qsizetype kLongestReason = 100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::variant<program::Program, program::FileRefusal> read = program::parseProgram(bytes);
    if (const auto* refusal = std::get_if<program::FileRefusal>(&read)) {
        require(refusal->line >= 1 && refusal->line <= bytes.count('\n') + 1);
        require(isShownText(refusal->reason, kLongestReason));
        return 0;
    }
    const program::Program& program = std::get<program::Program>(read);
    require(!program.steps().empty() && qsizetype(program.steps().size()) <= program::kMaxSteps);
    for (const program::Step& step : program.steps()) {
        require(step.minutes * 60 >= 1);
        require(!program::checkStep(step));
    }
    const auto back = program::parseProgram(program::programText(program));
    require(std::holds_alternative<program::Program>(back) && std::get<program::Program>(back) == program);
    return 0;
}
