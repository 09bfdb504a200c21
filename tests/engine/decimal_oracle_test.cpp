// Differential test of Decimal against decimal.js (precision 20, ROUND_HALF_UP), run once in
// node over thousands of generated operations. Skipped when node or the package is missing
// (scripts/prepare-oracle.sh installs it into the build folder).

#include "engine/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Prints one answer per input line, in input order, which is what lets the test pair answer n with
// case n. An operation missing from the switch would print nothing and shift the later answers, so
// a new name in the ops list needs a case here too. The toExp settings only decide when toString
// switches to exponent notation; normalised() undoes that difference.
const char* const kOracleScript = R"JS(
const Decimal = require(process.argv[2]);
Decimal.set({ precision: 20, rounding: Decimal.ROUND_HALF_UP, toExpNeg: -7, toExpPos: 21 });
const lines = require('fs').readFileSync(process.argv[3], 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (!line) continue;
  const [op, a, b] = line.split(' ');
  // Operands written as "n:<text>" enter as JavaScript numbers, "s:<text>" as decimal strings.
  const arg = (t) => new Decimal(t.startsWith('n:') ? Number(t.slice(2)) : t.slice(2));
  const x = arg(a);
  switch (op) {
    case 'add': out.push(x.plus(arg(b)).toString()); break;
    case 'sub': out.push(x.minus(arg(b)).toString()); break;
    case 'mul': out.push(x.times(arg(b)).toString()); break;
    case 'div': out.push(x.div(arg(b)).toString()); break;
    case 'floor': out.push(x.floor().toString()); break;
    case 'round6': out.push(x.toDecimalPlaces(6).toString()); break;
    case 'num6': out.push(String(x.toDecimalPlaces(6).toNumber())); break;
    case 'cmp': out.push(String(x.cmp(arg(b)))); break;
  }
}
process.stdout.write(out.join('\n') + '\n');
)JS";

// Both members must stand for the same number, or a mismatch says nothing about the arithmetic.
// The wire text must hold no space, because the script splits its lines on spaces.
struct Operand {
    std::string wire; // as the script reads it
    Decimal value;
};

// The one-operand operations (floor, round6, num6) carry a b as well. It is sent and ignored, so
// each line has the same three fields.
struct Case {
    std::string op;
    Operand a;
    Operand b;
};

// Without a precision, to_chars writes the shortest text that reads back as the same double. That
// takes at most 24 characters, so the buffer cannot run short and the error code is not looked at.
std::string shortest(double v)
{
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

class Generator
{
public:
    Operand next()
    {
        // Six equally likely kinds of operand; 5 falls to the default branch.
        switch (pick(0, 5)) {
        case 0: { // prices and sizes: a few decimals
            const double v = static_cast<double>(pick(0, 100000000)) / std::pow(10.0, pick(0, 8));
            return number(signed_(v));
        }
        case 1: { // any magnitude from tiny to huge
            const double v =
                std::uniform_real_distribution<double>(1, 10)(rng_) * std::pow(10.0, pick(-30, 30));
            return number(signed_(v));
        }
        case 2: // extremes of the double range
            // Exponents of 250 to 300 on either side stay inside the double range, but the product
            // of two such operands can leave it, as 1e300 times 1e300 does.
            return number(signed_(std::uniform_real_distribution<double>(1, 10)(rng_) *
                                  std::pow(10.0, pick(0, 1) ? pick(250, 300) : -pick(250, 300))));
        case 3: { // full 20-digit coefficients at any scale
            std::string digits;
            // The first digit is drawn from 1 to 9, so the count is the true length of the
            // coefficient and no leading zero shortens it.
            const int count = pick(1, 20);
            for (int i = 0; i < count; ++i) {
                digits.push_back(static_cast<char>('0' + pick(i == 0 ? 1 : 0, 9)));
            }
            const std::string text =
                (pick(0, 3) == 0 ? "-" : "") + digits + "e" + std::to_string(pick(-40, 30));
            // Sent as a string because a JavaScript number keeps only about 17 digits and would
            // change a 20-digit coefficient before the operation starts. The text is well formed
            // by construction, so the parse result is dereferenced directly.
            return {"s:" + text, *Decimal::parse(text)};
        }
        case 4: { // exact halves at the sixth place and around the cent
            // A draw of 123 gives 1235 / 1e7 = 0.0001235, whose seventh place is a lone 5, so
            // round6 has to settle a tie.
            const double v = (static_cast<double>(pick(0, 2000000)) * 10 + 5) / 1e7;
            return number(signed_(v));
        }
        default: // small integers, zero included
            return number(static_cast<double>(pick(-3, 3)));
        }
    }

    // Both ends are included.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    // The fixed seed makes a reported mismatch come back on the next run with the same standard
    // library.
    std::mt19937_64 rng_{20240611};

    double signed_(double v) { return pick(0, 3) == 0 ? -v : v; }
    static Operand number(double v) { return {"n:" + shortest(v), Decimal::fromDouble(v)}; }
};

bool commandAvailable(const char* name)
{
    // The shell's own lookup answers through its exit status; its output is thrown away to keep it
    // out of the test log.
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Returns whatever node printed, or an empty string if the pipe cannot be opened. A script that
// fails part way is not reported here; it shows up in the caller as fewer answers than cases.
std::string runOracle(const std::string& inputText)
{
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qm-decimal-oracle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "oracle.js";
    const fs::path input = dir / "cases.txt";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before node starts.
    std::ofstream(script) << kOracleScript;
    std::ofstream(input) << inputText;
    const fs::path module = fs::path(QM_NODE_MODULES_DIR) / "decimal.js";
    // Fixed paths of our own making; nothing from outside reaches the command line.
    const std::string command =
        "node '" + script.string() + "' '" + module.string() + "' '" + input.string() + "'";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t got = 0;
        while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
            output.append(buf, got);
        }
        ::pclose(pipe);
    }
    fs::remove_all(dir);
    return output;
}

// Our side of the comparison, in the same text form that normalised() gives the oracle's answer.
std::string expectedOf(const Case& c)
{
    const Decimal& a = c.a.value;
    const Decimal& b = c.b.value;
    if (c.op == "add") {
        return (a + b).toPlainString();
    }
    if (c.op == "sub") {
        return (a - b).toPlainString();
    }
    if (c.op == "mul") {
        return (a * b).toPlainString();
    }
    if (c.op == "div") {
        return (a / b).toPlainString();
    }
    if (c.op == "floor") {
        return a.floor().toPlainString();
    }
    if (c.op == "round6") {
        // Uses the default rounding mode, which has to match ROUND_HALF_UP in the script: halves
        // go away from zero, also for negative values.
        return a.roundToPlaces(6).toPlainString();
    }
    if (c.op == "cmp") {
        // An unordered result would come out as "0", but no NaN gets here: the generator makes
        // finite operands and chained products are used only when finite.
        const auto order = a <=> b;
        return order < 0 ? "-1" : (order > 0 ? "1" : "0");
    }
    // num6: compare the doubles themselves
    const double v = a.roundToPlaces(6).toDouble();
    // Folds negative zero into zero, since to_chars would write "-0" where JavaScript's String
    // writes "0".
    return shortest(v == 0 ? 0.0 : v);
}

// The oracle's text in the form ours is written in (plain for values, shortest for doubles).
std::string normalised(const std::string& op, const std::string& text)
{
    if (op == "cmp") {
        return text;
    }
    if (op == "num6") {
        // Chained products can exceed the double range, and JavaScript then writes "Infinity"
        // where to_chars writes "inf".
        if (text == "Infinity" || text == "-Infinity" || text == "NaN") {
            return shortest(std::strtod(text.c_str(), nullptr));
        }
        double v = 0;
        // Reading the number back and writing it again removes differences of notation: 100000 is
        // "100000" in JavaScript but "1e+05" from to_chars.
        std::from_chars(text.data(), text.data() + text.size(), v);
        return shortest(v == 0 ? 0.0 : v);
    }
    const auto parsed = Decimal::parse(text);
    // Text that does not parse becomes a string that cannot equal ours, so it is reported as a
    // mismatch and not dropped.
    return parsed ? parsed->toPlainString() : "unreadable: " + text;
}

TEST(DecimalOracle, AgreesWithDecimalJs)
{
    if (!commandAvailable("node")) {
        GTEST_SKIP() << "node is not installed: the decimal.js oracle cannot run";
    }
    if (!fs::exists(fs::path(QM_NODE_MODULES_DIR) / "decimal.js")) {
        GTEST_SKIP() << "decimal.js is not installed in " << QM_NODE_MODULES_DIR
                     << " (run scripts/prepare-oracle.sh <build folder>)";
    }
    const char* const ops[] = {"add", "sub", "mul", "div", "floor", "round6", "num6", "cmp"};
    Generator gen;
    std::vector<Case> cases;
    std::ostringstream input;
    for (int i = 0; i < 24000; ++i) {
        // The operations take turns, 3000 cases each. Braces evaluate their items from left to
        // right, so a is drawn before b and the sequence stays fixed.
        Case c{ops[i % 8], gen.next(), gen.next()};
        // Results of earlier operations as operands: the chains the calculator builds.
        if (gen.pick(0, 4) == 0 && !cases.empty()) {
            // This reference points into the vector and is valid only until the push_back at the
            // end of the loop body, which may move the elements.
            const Case& prior =
                cases[static_cast<std::size_t>(gen.pick(0, static_cast<int>(cases.size()) - 1))];
            const Decimal product = prior.a.value * prior.b.value;
            if (product.isFinite()) {
                c.a = {"s:" + product.toPlainString(), product};
            }
        }
        input << c.op << ' ' << c.a.wire << ' ' << c.b.wire << '\n';
        cases.push_back(std::move(c));
    }
    std::istringstream output(runOracle(input.str()));
    std::string line;
    std::size_t index = 0;
    int mismatches = 0;
    // Extra output lines end the loop and missing ones leave index short, which the check after
    // the loop catches.
    while (std::getline(output, line) && index < cases.size()) {
        const Case& c = cases[index++];
        const std::string ours = expectedOf(c);
        const std::string theirs = normalised(c.op, line);
        // Counts every mismatch but prints only the first 20, so one broken rule does not flood
        // the log.
        if (ours != theirs && ++mismatches <= 20) {
            ADD_FAILURE() << c.op << ' ' << c.a.wire << ' ' << c.b.wire << ": ours " << ours
                          << ", decimal.js " << line;
        }
    }
    EXPECT_EQ(index, cases.size()) << "the oracle answered fewer cases than were asked";
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace qm
