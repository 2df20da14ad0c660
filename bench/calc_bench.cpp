// quorvel --calc - --format csv on a million generated designs, beside the same work done
// with the hardware's long double and printf (calc_reference), run alternately in one run:
// time, designs a second, and peak resident memory for a thousand lines and for a million.
//
//   calc_bench --quorvel build/quorvel --reference build/bench/calc_reference [--lines N] [--runs R]
//              [--monte-carlo]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Run {
    double seconds = 0;  // wall clock
    long peak_kib = 0;   // ru_maxrss of the child
    int status = -1;
};

// Runs argv with standard input from `input` and standard output to `output` (a path).
Run run(const std::vector<std::string>& argv, const std::string& input, const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Run r;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Designs the keys can reach: whole hertz and ohms within their bounds, spread evenly on a
// logarithmic scale, the cut-offs in either order. Written as they are made: a child's peak
// resident memory starts from its parent's, so this process stays small.
void write_designs(const std::string& path, long lines) {
    std::mt19937_64 rng(20261224);
    std::uniform_real_distribution<double> f(std::log(10.0), std::log(500000.0)), r(std::log(10.0), std::log(1e6));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (long i = 0; i < lines; ++i) {
        const long fu = std::lround(std::exp(f(rng))), fo = std::lround(std::exp(f(rng)));
        std::fprintf(out, "%ld %ld %ld\n", fu, fo, std::lround(std::exp(r(rng))));
    }
    if (std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The CSV fields of a row (no field here holds a quote or a line break).
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (char c : row) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) out.push_back(std::move(field)), field.clear();
        else field += c;
    }
    out.push_back(field);
    return out;
}

// The columns that hold numbers, by the ends of their names.
bool number_column(const std::string& name) {
    for (const char* end : {"_hz", "_ohm", "_farad", "_pct", "_value", "_v"}) {
        const std::size_t n = std::strlen(end);
        if (name.size() > n && name.compare(name.size() - n, n, end) == 0) return true;
    }
    return name == "line";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string quorvel, reference;
    long lines = 1000000;
    int runs = 3;
    bool monte_carlo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--monte-carlo") {
            monte_carlo = true;
        } else if (i + 1 < argc) {
            const char* value = argv[++i];
            if (a == "--quorvel") quorvel = value;
            else if (a == "--reference") reference = value;
            else if (a == "--lines") lines = std::atol(value);
            else if (a == "--runs") runs = std::atoi(value);
        }
    }
    if (quorvel.empty() || reference.empty() || lines < 1000 || runs < 1) {
        std::fprintf(stderr,
                     "usage: calc_bench --quorvel PATH --reference PATH [--lines N >= 1000] [--runs R] "
                     "[--monte-carlo]\n");
        return 2;
    }
    const support::TempDir dir{"quorvel-calc-bench"};  // removed with the designs at the end
    const std::string big = (dir / "designs").string(), small = (dir / "designs-1000").string(),
                      out = (dir / "out").string(), null = "/dev/null";
    write_designs(big, lines);
    write_designs(small, 1000);  // the first thousand of the same

    std::vector<std::string> q = {quorvel, "--calc", "-", "--format", "csv"}, ref = {reference};
    if (monte_carlo) {
        q.push_back("--monte-carlo");
        ref.push_back("--monte-carlo");
    }
    std::vector<double> tq, tr;
    long peak_big = 0;
    for (int i = 0; i < runs; ++i) {
        const Run a = run(q, big, null), b = run(ref, big, null);
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "a run failed: quorvel %d, reference %d\n", a.status, b.status);
            return 1;
        }
        tq.push_back(a.seconds);
        tr.push_back(b.seconds);
        peak_big = std::max(peak_big, a.peak_kib);
    }
    const Run one_thousand = run(q, small, null);

    // Both compute the same: the first thousand rows side by side, the texts exactly, the
    // numbers by value (%.17g against the shortest form).
    run(q, small, out);
    const std::string ours = support::read_file(out);
    run(ref, small, out);
    const std::string theirs = support::read_file(out);
    std::istringstream a(ours), b(theirs);
    std::string ra, rb, header;
    std::getline(a, header);
    std::getline(b, rb);
    const std::vector<std::string> names = fields(header);
    long rows = 0, agreeing = 0, differing_fields = 0;
    std::string first_difference;
    std::map<std::string, long> by_column;
    while (std::getline(a, ra) && std::getline(b, rb)) {
        ++rows;
        const std::vector<std::string> fa = fields(ra), fb = fields(rb);
        bool same = fa.size() == fb.size();
        for (std::size_t i = 0; same && i < fa.size(); ++i) {
            // Numbers to 12 digits: the reference's powers of ten and long double round otherwise.
            if (number_column(names[i])) {
                const double x = std::strtod(fa[i].c_str(), nullptr), y = std::strtod(fb[i].c_str(), nullptr);
                if (std::fabs(x - y) <= 1e-12 * std::fabs(x)) continue;
            }
            if (fa[i] != fb[i]) {
                if (first_difference.empty()) first_difference = names[i] + " " + fa[i] + " against " + fb[i];
                ++by_column[names[i]];
                ++differing_fields;
                same = false;
            }
        }
        agreeing += same;
    }
    const double mq = median(tq), mr = median(tr);
    std::printf("designs: %ld lines of whole Hz and ohms within the key bounds, log-uniform; %d runs each, alternating\n",
                lines, runs);
    std::printf("quorvel --calc - --format csv%s: %.2f s (median), %.0f designs/s\n",
                monte_carlo ? " --monte-carlo" : "", mq, lines / mq);
    std::printf("long double + printf reference: %.2f s (median), %.0f designs/s\n", mr, lines / mr);
    std::printf("ratio: %.2fx (goal <= 1.5x)\n", mq / mr);
    std::printf("peak resident memory: %ld KiB for 1,000 lines, %ld KiB for %ld lines (%+.1f %%, goal within 10 %%)\n",
                one_thousand.peak_kib, peak_big, lines, (double(peak_big) / double(one_thousand.peak_kib) - 1) * 100);
    std::string columns;
    for (const auto& [name, count] : by_column) columns += " " + name + " " + std::to_string(count);
    std::printf("same figures: %ld of the first %ld rows in every field; %ld fields differ (%s), the first %s\n",
                agreeing, rows, differing_fields, columns.empty() ? "none" : columns.c_str() + 1,
                first_difference.empty() ? "-" : first_difference.c_str());
    return 0;
}
