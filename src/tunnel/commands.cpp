/*
 * Runs an outside program through an exchangeable runner and boils the outcome down to its output
 * or one error text. The outcome is tested in a fixed order: not started, timed out, succeeded,
 * and only then is the error output searched for a message.
 */
#include "tunnel/commands.h"

#include <string_view>

#include "common/utf8.h"

namespace ostrel {
namespace {

std::string joined_command(const std::string& program, const std::vector<std::string>& args) {
    std::string text = program;
    for (const auto& a : args) text += " " + a;
    return text;
}

// The last line whose trimmed text is not empty, trimmed; none when every line is blank.
std::string last_non_blank_line(std::string_view output) {
    // The loop test also keeps size() - 1 from wrapping. For "a\nb\n" the first round yields the
    // empty text after the last newline and cuts output to "a\nb"; the second yields "b".
    while (!output.empty()) {
        const auto nl = output.rfind('\n', output.size() - 1);
        std::string_view line = nl == std::string_view::npos ? output : output.substr(nl + 1);
        output = nl == std::string_view::npos ? std::string_view{} : output.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view trimmed = trim_white_space(line);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return {};
}

}  // namespace

CommandRunner system_command_runner() {
    return [](const std::string& program, const std::vector<std::string>& args) {
        // Two arguments select a different overload from the one below, so this does not call back
        // into the runner.
        return ostrel::run_command(program, args);
    };
}

Result<std::string> run_command(const CommandRunner& runner, const std::string& program,
                                const std::vector<std::string>& args) {
    auto ran = runner(program, args);
    if (!ran) return fail(program + " : " + ran.error());
    if (ran->timed_out) return fail(deadline_text(program, *ran->timed_out));
    if (ran->succeeded()) return std::move(ran->out);
    std::string line = last_non_blank_line(ran->err);
    if (line.empty()) return fail(joined_command(program, args) + " failed");
    return fail(std::move(line));
}

}  // namespace ostrel
