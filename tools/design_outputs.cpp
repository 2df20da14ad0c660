// Everything `quorvel --calc` writes for each design of a table, into one file, so that the
// builds for other machines and platforms (aarch64, the web page, Windows) can be compared
// byte for byte with this one: the text, JSON, CSV, the SPICE deck with and without a real
// amplifier, and for one design in 25 the picture. One process for the whole table, whatever
// the platform's cost of starting one.
//
//     design_outputs DESIGNS OUT
//
// DESIGNS holds one design a line, "FU FO R" as `--calc` takes them (tools/random_designs.py).
// Both files are opened in binary mode: the bytes are the program's own on every platform.
#include <cstdio>
#include <string>
#include <vector>

#include "app/calc_mode.h"
#include "app/options.h"

namespace {

// The requests made of each design, after "--calc FU FO R".
const std::vector<std::vector<std::string>> requests = {
    {},
    {"--format", "json"},
    {"--format", "csv", "--series", "E24", "--keep-r"},
    {"--spice"},
    {"--spice", "--gbw", "1M", "--r-series", "E24"},
};

// The picture, by far the dearest (its tolerance band is a Monte Carlo at every point), for
// one design in `picture_every`.
const std::vector<std::string> picture = {"--plot", "-", "--c-tolerance", "2"};
constexpr int picture_every = 25;

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::string word;
    for (char c : line + " ") {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) w.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: design_outputs DESIGNS OUT\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || !out) {
        std::perror("design_outputs");
        return 1;
    }
    std::string line;
    int designs = 0;
    for (int ch = 0; ch != EOF;) {
        ch = std::fgetc(in);
        if (ch != '\n' && ch != EOF) {
            line += static_cast<char>(ch);
            continue;
        }
        const std::vector<std::string> design = words(line);
        line.clear();
        if (design.size() != 3) continue;
        std::vector<std::vector<std::string>> asked = requests;
        if (designs++ % picture_every == 0) asked.push_back(picture);
        for (const std::vector<std::string>& extra : asked) {
            std::vector<std::string> args = {"quorvel", "--calc"};
            args.insert(args.end(), design.begin(), design.end());
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv_of;
            for (std::string& a : args) argv_of.push_back(a.data());
            argv_of.push_back(nullptr);
            const app::CommandLine c = app::parse_command_line(static_cast<int>(args.size()), argv_of.data());
            const app::Answer answer = app::calc_output(c);
            std::string head = "==";
            for (std::size_t i = 1; i < args.size(); ++i) head += " " + args[i];
            head += answer.to_stderr ? " (error, status " : " (status ";
            head += std::to_string(answer.status) + ")\n";
            std::fwrite(head.data(), 1, head.size(), out);
            std::fwrite(answer.text.data(), 1, answer.text.size(), out);
        }
    }
    const bool ok = !std::ferror(in) && std::fclose(out) == 0;
    std::fclose(in);
    return ok ? 0 : 1;
}
