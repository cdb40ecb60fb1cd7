#pragma once
// The command-line options: each runs one self-test suite or tool and ends the process with a
// status. They are tested in one fixed order; the first that applies runs. An argument beginning
// with "--" that no option takes stops the start with status 2.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::CommandLineOptions {

using Args = std::vector<std::string>;  // the program path first

// How the process ends after an option's operation.
enum class ExitRule {
    verdict,    // 0 when the operation reports success (a non-zero result), else 1
    done,       // 0 after the operation returns
    ownStatus,  // the number the operation returns
};

// The values an option takes from the command line, or nothing when they are missing (the option
// is then skipped and the dispatch goes on).
using ValueRule = std::function<std::optional<Args>(const Args&)>;
// The operation gets the values of its value rule; it returns its verdict (non-zero: passed) or,
// with ExitRule::ownStatus, the process status.
using Operation = std::function<int(const Args& values)>;

struct Option {
    std::string name;
    std::string alias;  // a second spelling that runs the same entry ("--koppeln")
    ValueRule values;
    ExitRule exit = ExitRule::done;
    Operation run;  // empty while the suite or tool is not part of this build: the option is unknown
};

// The fixed dispatch order of every option name.
const std::vector<std::string>& dispatchOrder();

// Installs the operation of an option; later calls replace earlier ones. Unknown names are refused.
bool registerOperation(const std::string& name, ExitRule exit, Operation run);

// The argument after the first occurrence of the option, if any.
std::optional<std::string> opt(const Args& args, const std::string& option);

// Value rules that several options share and that the tests check.
ValueRule noValues();
ValueRule oneValue(const std::string& option);
std::optional<Args> testServerPort(const Args& args);          // a whole number, optional sign
std::optional<Args> optionalPathUnlessDash(const Args& args, const std::string& option);
std::vector<std::pair<int, int>> watchList(const std::string& text);  // "1.2,3.4" -> pairs
double secondsOrTen(const std::string& text);  // a decimal number of seconds; 10 when it is none

// Installs the operations of every suite and tool of this build.
void registerBuiltOptions();

// Runs the first option that applies and returns the exit status; reports an unknown or
// incomplete option on `err` and returns 2; returns nothing when the program is to start.
std::optional<int> dispatch(const Args& args, std::ostream& err);

}  // namespace qv::CommandLineOptions
