#include "response_plot.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <vector>

#include "double_text.h"
#include "extended/elementary.h"

namespace calc {

namespace {

// 10^k by multiplication (exact up to 10^22) or one division: no library power.
double power_of_ten(int k) {
    double p = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i) p *= 10;
    return k < 0 ? 1 / p : p;
}

// The k with 10^k <= x < 10^(k+1), for x > 0, from exact comparisons.
int decade_of(double x) {
    int k = 0;
    while (power_of_ten(k) > x) --k;
    while (power_of_ten(k + 1) <= x) ++k;
    return k;
}

// Where things lie in the picture, in its own pixels.
struct PlotFrame {
    static constexpr int width = 820, height = 770;
    static constexpr int left = 80, right = 790, top = 50, bottom = 400;  // the magnitude panel
    static constexpr int phase_top = 420, phase_bottom = 600;             // the phase panel
};
using F = PlotFrame;

// The curves' colours, distinct from everything else drawn.
constexpr const char* exact_colour = "#1c64d4";
constexpr const char* standard_colour = "#e8590c";
constexpr const char* cutoff_colour = "#9c36b5";
constexpr const char* level_colour = "#2f9e44";
// The standard curve's colour over white at this opacity: the tolerances' band behind it.
constexpr const char* envelope_opacity = "0.25";

// Points on each curve: at this many the polyline's corners are below a pixel.
constexpr int curve_points = 600;
// 20·log10(1/√2): the half-power level below the centre gain.
constexpr double three_db = -3.0102999566398120;
// The phase panel's range, degrees, one pixel a degree. The filter inverts, H = -2Q²·jν/(1 - ν²
// + jν/Q) with ν = f/F0, so its real part is below zero at every frequency and its phase, taken
// on the branch that keeps it continuous, runs from -90° far below the band through -180° at
// the centre to -270° far above it; at the -3 dB edges, where |1 - ν²| = ν/Q, it is -135° and
// -225°.
constexpr double phase_high = -90, phase_low = -270, phase_step = 45;

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string number(double x) { return fixed_text(x, 2); }

// A frequency in Hz, kHz or MHz, whichever it reaches, given to the digit of 10^digit Hz:
// 500 Hz, 9.9 kHz, 10.15 kHz, 8.8191 kHz.
std::string frequency_label(double hz, int digit) {
    int unit = 0;
    const char* name = "Hz";
    if (hz >= 1e6) {
        unit = 6;
        name = "MHz";
    } else if (hz >= 1e3) {
        unit = 3;
        name = "kHz";
    }
    return fixed_text(hz / power_of_ten(unit), std::max(0, unit - digit)) + " " + name;
}

// The frequency axis runs over the band widened on each side: the band is everything the
// picture is about (the cut-offs asked for and the -3 dB edges of both filters), and it is
// widened on each side by 1.5 times its own width on the logarithmic axis, but by at most a
// decade. So the edges of a narrow band lie a quarter of the axis apart whatever its Q (where
// the standard parts' edges lie near the exact ones), its curves falling some 12 dB at the
// ends, and a band of two thirds of a decade or more gets a decade on each side, where its
// skirts have fallen about 20 dB below the peak.
struct Span {
    double low, high;
};
Span span_of(const ResponsePlot& p) {
    const BandEdges exact = band_edges(p.exact), standard = band_edges(p.standard);
    const double low = std::min({p.fu_hz, p.fo_hz, exact.lower, standard.lower});
    const double high = std::max({p.fu_hz, p.fo_hz, exact.upper, standard.upper});
    const double widening = extended::exp10_of(std::min(1.0, 1.5 * extended::log10_of(high / low)));
    return {low / widening, high * widening};
}

class Axes {
public:
    Axes(Span span, double db_low, double db_high)
        : l0_(extended::log10_of(span.low)), l1_(extended::log10_of(span.high)), db_low_(db_low), db_high_(db_high) {}
    double x(double f) const { return F::left + (extended::log10_of(f) - l0_) / (l1_ - l0_) * (F::right - F::left); }
    double y(double db) const { return F::top + (db_high_ - db) / (db_high_ - db_low_) * (F::bottom - F::top); }
    static double phase_y(double degrees) {
        return F::phase_top + (phase_high - degrees) / (phase_high - phase_low) * (F::phase_bottom - F::phase_top);
    }

private:
    double l0_, l1_, db_low_, db_high_;
};

// The frequency ticks: the labelled ones, each with its label, and lighter ones between them.
struct FrequencyTicks {
    std::vector<double> labelled, minor;
    std::vector<std::string> labels;
};

// Ticks at m·10^k for each decade k and each m of `mantissas`, within the span.
std::vector<double> ticks_in_decades(Span span, std::initializer_list<int> mantissas) {
    std::vector<double> ticks;
    for (int k = decade_of(span.low); k <= decade_of(span.high); ++k) {
        for (int m : mantissas) {
            const double f = m * power_of_ten(k);
            if (f >= span.low && f <= span.high) ticks.push_back(f);
        }
    }
    return ticks;
}

// Ticks at every multiple of m·10^k within the span.
std::vector<double> ticks_by_step(Span span, int m, int k) {
    const double step = m * power_of_ten(k);
    std::vector<double> ticks;
    for (double n = std::ceil(span.low / step); n * step <= span.high; ++n) ticks.push_back(n * step);
    return ticks;
}

// A label's width in pixels, with room to spare: at the picture's font size the characters of
// a label (digits, point, space, Hz, kHz, MHz) are on average narrower than this.
double label_width(const std::string& label) { return 8.5 * double(label.size()); }
// The least blank between two labels, in pixels.
constexpr double label_gap = 12;

// The labelled ticks, from the choices a log axis offers: the decades, 1-2-5 in each decade,
// 1 to 9 in each decade, or even steps of 1, 2 or 5 times a power of ten (for spans within a
// decade or so). A label that would reach past the picture's edge is left out (its tick
// stays, unlabelled). Of the choices whose labels do not crowd and that label at least two
// ticks, the one whose widest gap (the ends of the axis counted) is narrowest: as many labels
// as fit, spread evenly.
FrequencyTicks frequency_ticks(Span span, const Axes& axes) {
    std::vector<FrequencyTicks> choices;
    // Ticks in decades are labelled to the digit of their own decade, ticks in steps to that
    // of the step.
    auto add = [&](const std::vector<double>& labelled, const std::vector<double>& minor, const int* step_decade) {
        FrequencyTicks c;
        c.minor = minor;
        for (double f : labelled) {
            std::string label = frequency_label(f, step_decade ? *step_decade : decade_of(f));
            const double x = axes.x(f), half = label_width(label) / 2;
            if (x - half < 0 || x + half > F::width) {
                c.minor.push_back(f);
            } else {
                c.labelled.push_back(f);
                c.labels.push_back(std::move(label));
            }
        }
        choices.push_back(std::move(c));
    };
    add(ticks_in_decades(span, {1}), ticks_in_decades(span, {2, 3, 4, 5, 6, 7, 8, 9}), nullptr);
    add(ticks_in_decades(span, {1, 2, 5}), ticks_in_decades(span, {3, 4, 6, 7, 8, 9}), nullptr);
    add(ticks_in_decades(span, {1, 2, 3, 4, 5, 6, 7, 8, 9}), {}, nullptr);
    // Steps of a hundredth of the span or less give more ticks than there is room for labels.
    // The minor ticks divide a step of 1 or 5 in five and one of 2 in four.
    for (int k = decade_of(span.high - span.low) - 1; k <= decade_of(span.high); ++k) {
        add(ticks_by_step(span, 1, k), ticks_by_step(span, 2, k - 1), &k);
        add(ticks_by_step(span, 2, k), ticks_by_step(span, 5, k - 1), &k);
        add(ticks_by_step(span, 5, k), ticks_by_step(span, 1, k), &k);
    }
    const FrequencyTicks* best = nullptr;
    double best_widest = 0;
    for (const FrequencyTicks& c : choices) {
        if (c.labelled.size() < 2) continue;
        bool crowded = false;
        double widest = 0, previous = F::left;
        for (std::size_t i = 0; i < c.labelled.size(); ++i) {
            const double x = axes.x(c.labelled[i]);
            if (i && x - previous < (label_width(c.labels[i - 1]) + label_width(c.labels[i])) / 2 + label_gap) {
                crowded = true;
            }
            widest = std::max(widest, x - previous);
            previous = x;
        }
        widest = std::max(widest, F::right - previous);
        if (!crowded && (!best || widest < best_widest)) {
            best = &c;
            best_widest = widest;
        }
    }
    FrequencyTicks ticks;
    if (!best) return ticks;
    ticks.labelled = best->labelled;
    ticks.labels = best->labels;
    // A minor tick on a labelled one, or within a few pixels of it, is left out.
    for (double f : best->minor) {
        const double x = axes.x(f);
        const bool taken = std::any_of(ticks.labelled.begin(), ticks.labelled.end(),
                                       [&](double l) { return std::abs(axes.x(l) - x) < 4; });
        if (!taken) ticks.minor.push_back(f);
    }
    return ticks;
}

std::string line(double x1, double y1, double x2, double y2, const char* colour, double width,
                 const char* extra = "") {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"" + extra + "/>\n";
}

// The mark of a -3 dB edge: a ring for the exact filter, a dot for the standard one (on top),
// so that where the two edges meet the dot sits in the ring.
std::string edge_mark(double x, double y, bool exact) {
    if (exact) {
        return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"7\" fill=\"none\" stroke=\"" +
               exact_colour + "\" stroke-width=\"2\"/>\n";
    }
    return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + standard_colour +
           "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n";
}

// The legend's figures of a filter's -3 dB edges, each to five digits or to three of the
// band's width, whichever is finer: "-3 dB: 8.8191 kHz bis 10.019 kHz".
std::string edges_label(const BandEdges& e) {
    const int width_digit = decade_of(e.upper - e.lower) - 2;
    return "-3 dB: " + frequency_label(e.lower, std::min(decade_of(e.lower) - 4, width_digit)) + " bis " +
           frequency_label(e.upper, std::min(decade_of(e.upper) - 4, width_digit));
}

// A panel's area, from `top` to `bottom`, as a rectangle's attributes.
std::string area_attributes(int top, int bottom) {
    return "x=\"" + std::to_string(F::left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
           std::to_string(F::right - F::left) + "\" height=\"" + std::to_string(bottom - top) + "\"";
}

// The phase of H, degrees, on the continuous branch from -90° to -270° (see phase_high): the
// real part is below zero, so the angle of -H lies within ±90°.
double phase_of(const FilterParts& parts, double f_hz) {
    const Response h = response_at(parts, ideal_amplifier, f_hz);
    return extended::atan2_of(-h.im, -h.re) * (180 / calc_pi) - 180;
}

// A tolerance in per cent, to two decimals without trailing zeros: "10", "0.5".
std::string per_cent(double pct) {
    std::string t = number(pct);
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

std::string text(double x, double y, std::string_view content, const char* anchor, const char* extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           escaped(content) + "</text>\n";
}

// A polyline's points, the frequencies' x and each y.
std::string polyline_points(const Axes& axes, const std::vector<double>& frequencies, const std::vector<double>& ys) {
    std::string out;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (i) out += ' ';
        out += number(axes.x(frequencies[i])) + "," + number(ys[i]);
    }
    return out;
}

// The frequencies of the curves: evenly spaced on the axis, its ends exactly the span's.
std::vector<double> curve_frequencies(const Span& span) {
    const double l0 = extended::log10_of(span.low), l1 = extended::log10_of(span.high);
    std::vector<double> frequencies;
    for (int i = 0; i <= curve_points; ++i) {
        double f = extended::exp10_of(l0 + (l1 - l0) * i / curve_points);
        if (i == 0) f = span.low;
        if (i == curve_points) f = span.high;
        frequencies.push_back(f);
    }
    return frequencies;
}

// The magnitudes at each frequency, dB: both curves, and the band 5 % to 95 % of the builds lie
// in.
struct Magnitudes {
    std::vector<double> exact, standard, high, low;
};

Magnitudes magnitudes(const ResponsePlot& p, const std::vector<double>& frequencies) {
    const std::vector<GainRange> envelope = gain_envelope(p.standard_parts, p.tolerances, p.seed, frequencies);
    Magnitudes m;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        m.exact.push_back(decibels(gain_at(p.exact, frequencies[i])));
        m.standard.push_back(decibels(gain_at(p.standard, frequencies[i])));
        m.high.push_back(decibels(envelope[i].p95));
        m.low.push_back(decibels(envelope[i].p05));
    }
    return m;
}

// The dB range: from above the peaks down to the least of what is drawn within the range, but
// not more than 90 dB below the top, in whole steps of 10 dB.
struct DecibelRange {
    double low, high, step;
};

DecibelRange decibel_range(const ResponsePlot& p, const Magnitudes& m) {
    double peak = std::max(decibels(centre_gain(p.exact)), decibels(centre_gain(p.standard)));
    double least = peak;
    for (std::size_t i = 0; i < m.exact.size(); ++i) {
        peak = std::max(peak, m.high[i]);
        least = std::min({least, m.exact[i], m.standard[i], m.low[i]});
    }
    const double high = 10 * std::ceil((peak + 2) / 10);
    const double low = std::max(10 * std::floor(least / 10), high - 90);
    return {low, high, high - low > 60 ? 20.0 : 10.0};
}

// The document's start: its size, title, the clip areas of both panels, the white ground.
std::string head(const ResponsePlot& p) {
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(F::width) +
           "\" height=\"" + std::to_string(F::height) + "\" viewBox=\"0 0 " + std::to_string(F::width) + " " +
           std::to_string(F::height) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<title>" + escaped(p.title) + "</title>\n";
    svg += "<defs><clipPath id=\"plot-area\"><rect " + area_attributes(F::top, F::bottom) +
           "/></clipPath><clipPath id=\"phase-area\"><rect " + area_attributes(F::phase_top, F::phase_bottom) +
           "/></clipPath></defs>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += text(F::width / 2.0, 30, p.title, "middle", " font-size=\"16\"");
    return svg;
}

// Grid and ticks: the labelled frequencies, lighter ones between them, in both panels and
// labelled below the lower one; every dB step; every phase step; the panels' frames and the
// axes' names.
std::string grid(const Span& span, const Axes& axes, const DecibelRange& db) {
    std::string svg = "<g id=\"grid\">\n";
    const FrequencyTicks ticks = frequency_ticks(span, axes);
    for (double f : ticks.minor) {
        const double x = axes.x(f);
        svg += line(x, F::top, x, F::bottom, "#ebebeb", 1);
        svg += line(x, F::phase_top, x, F::phase_bottom, "#ebebeb", 1);
        svg += line(x, F::phase_bottom, x, F::phase_bottom + 4, "#000000", 1);
    }
    for (std::size_t i = 0; i < ticks.labelled.size(); ++i) {
        const double x = axes.x(ticks.labelled[i]);
        svg += line(x, F::top, x, F::bottom, "#cccccc", 1);
        svg += line(x, F::phase_top, x, F::phase_bottom, "#cccccc", 1);
        svg += line(x, F::phase_bottom, x, F::phase_bottom + 7, "#000000", 1);
        svg += text(x, F::phase_bottom + 22, ticks.labels[i], "middle");
    }
    for (double level = db.low; level <= db.high + 1e-9; level += db.step) {
        const double y = axes.y(level);
        svg += line(F::left, y, F::right, y, "#cccccc", 1);
        svg += line(F::left - 7, y, F::left, y, "#000000", 1);
        svg += text(F::left - 10, y + 4, fixed_text(level, 0) + " dB", "end");
    }
    for (double degrees = phase_high; degrees >= phase_low; degrees -= phase_step) {
        const double y = Axes::phase_y(degrees);
        svg += line(F::left, y, F::right, y, "#cccccc", 1);
        svg += line(F::left - 7, y, F::left, y, "#000000", 1);
        svg += text(F::left - 10, y + 4, fixed_text(degrees, 0) + "\u00B0", "end");
    }
    svg += "</g>\n";
    svg += "<rect " + area_attributes(F::top, F::bottom) + " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "<rect " + area_attributes(F::phase_top, F::phase_bottom) +
           " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += text((F::left + F::right) / 2.0, F::phase_bottom + 44, "Frequenz (Hz, logarithmisch)", "middle");
    for (const auto& [label, top, bottom] : {std::tuple{"Betrag (dB)", F::top, F::bottom},
                                             std::tuple{"Phase (Grad), Mitte -180\u00B0", F::phase_top, F::phase_bottom}}) {
        const std::string middle = number((top + bottom) / 2.0);
        svg += text(18, (top + bottom) / 2.0, label, "middle", (" transform=\"rotate(-90 18 " + middle + ")\"").c_str());
    }
    return svg;
}

// The builds' band, behind everything drawn on the magnitude panel.
template <typename YOfDb>
std::string envelope(const Axes& axes, const std::vector<double>& frequencies, const Magnitudes& m, YOfDb y_of_db) {
    std::string svg = "<g id=\"envelope\" clip-path=\"url(#plot-area)\">\n<polygon fill=\"";
    svg += standard_colour;
    svg += "\" fill-opacity=\"";
    svg += envelope_opacity;
    svg += "\" stroke=\"none\" points=\"";
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        svg += number(axes.x(frequencies[i])) + "," + number(y_of_db(m.high[i])) + " ";
    }
    for (std::size_t i = frequencies.size(); i-- > 0;) {
        svg += number(axes.x(frequencies[i])) + "," + number(y_of_db(m.low[i]));
        if (i) svg += ' ';
    }
    svg += "\"/>\n</g>\n";
    return svg;
}

// The cut-offs asked for, and the half-power level of the exact filter, with their names.
std::string markers(const ResponsePlot& p, const Axes& axes) {
    std::string svg = "<g id=\"markers\" clip-path=\"url(#plot-area)\">\n";
    for (double f : {std::min(p.fu_hz, p.fo_hz), std::max(p.fu_hz, p.fo_hz)}) {
        svg += line(axes.x(f), F::top, axes.x(f), F::bottom, cutoff_colour, 1.5, " stroke-dasharray=\"6 4\"");
    }
    const double level = decibels(centre_gain(p.exact)) + three_db;
    svg += line(F::left, axes.y(level), F::right, axes.y(level), level_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += "</g>\n";
    svg += text(axes.x(std::min(p.fu_hz, p.fo_hz)) - 4, F::top + 14, "FU", "end", (std::string(" fill=\"") + cutoff_colour + "\"").c_str());
    svg += text(axes.x(std::max(p.fu_hz, p.fo_hz)) + 4, F::top + 14, "FO", "start", (std::string(" fill=\"") + cutoff_colour + "\"").c_str());
    svg += text(F::right - 4, axes.y(level) - 5, "-3 dB", "end", (std::string(" fill=\"") + level_colour + "\"").c_str());
    return svg;
}

// The two curves in each panel, the standard one narrower and on top, so that both show where
// they lie together.
template <typename YOfDb>
std::string curves(const ResponsePlot& p, const Axes& axes, const std::vector<double>& frequencies, const Magnitudes& m,
                   YOfDb y_of_db) {
    std::vector<double> exact_y, standard_y, exact_phase_y, standard_phase_y;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        exact_y.push_back(y_of_db(m.exact[i]));
        standard_y.push_back(y_of_db(m.standard[i]));
        exact_phase_y.push_back(Axes::phase_y(phase_of(p.exact_parts, frequencies[i])));
        standard_phase_y.push_back(Axes::phase_y(phase_of(p.standard_parts, frequencies[i])));
    }
    struct Curve {
        const std::vector<double>& y;
        const char* colour;
        const char* id;
        double width;
    };
    std::string svg;
    for (const auto& [group, area, exact, standard] :
         {std::tuple{"curves", "plot-area", Curve{exact_y, exact_colour, "exact", 4.5},
                     Curve{standard_y, standard_colour, "standard", 2}},
          std::tuple{"phases", "phase-area", Curve{exact_phase_y, exact_colour, "exact-phase", 4.5},
                     Curve{standard_phase_y, standard_colour, "standard-phase", 2}}}) {
        svg += std::string("<g id=\"") + group + "\" clip-path=\"url(#" + area +
               ")\" fill=\"none\" stroke-linejoin=\"round\">\n";
        for (const Curve& c : {exact, standard}) {
            svg += std::string("<polyline id=\"") + c.id + "\" stroke-width=\"" + number(c.width) + "\" stroke=\"" +
                   c.colour + "\" points=\"" + polyline_points(axes, frequencies, c.y) + "\"/>\n";
        }
        svg += "</g>\n";
    }
    return svg;
}

// The -3 dB edges each filter has, where its curve crosses the level 3 dB below its own centre
// gain.
std::string edges(const ResponsePlot& p, const Axes& axes) {
    std::string svg;
    for (bool exact : {true, false}) {
        const BandEdges e = band_edges(exact ? p.exact : p.standard);
        const double y = axes.y(decibels(centre_gain(exact ? p.exact : p.standard)) + three_db);
        svg += exact ? "<g id=\"exact-edges\"" : "<g id=\"standard-edges\"";
        svg += " clip-path=\"url(#plot-area)\">\n";
        for (double f : {e.lower, e.upper}) svg += edge_mark(axes.x(f), y, exact);
        svg += "</g>\n";
    }
    return svg;
}

// The legend, below the axes: each curve with its edges, the builds' band, then the lines.
std::string legend(const ResponsePlot& p) {
    const BandEdges exact_edges = band_edges(p.exact), standard_edges = band_edges(p.standard);
    std::string svg = "<g id=\"legend\">\n";
    const double legend_y = F::phase_bottom + 72, second_column = F::left + 400;
    svg += line(F::left, legend_y, F::left + 36, legend_y, exact_colour, 4.5);
    svg += text(F::left + 46, legend_y + 4, p.exact_label, "start");
    svg += edge_mark(second_column + 18, legend_y, true);
    svg += text(second_column + 46, legend_y + 4, edges_label(exact_edges), "start");
    svg += line(F::left, legend_y + 24, F::left + 36, legend_y + 24, standard_colour, 2);
    svg += text(F::left + 46, legend_y + 28, p.standard_label, "start");
    svg += edge_mark(second_column + 18, legend_y + 24, false);
    svg += text(second_column + 46, legend_y + 28, edges_label(standard_edges), "start");
    svg += "<rect x=\"" + number(F::left) + "\" y=\"" + number(legend_y + 42) + "\" width=\"36\" height=\"12\" fill=\"" +
           standard_colour + "\" fill-opacity=\"" + envelope_opacity + "\"/>\n";
    svg += text(F::left + 46, legend_y + 52,
                "Normwerte in ihren Toleranzen (C \u00B1" + per_cent(p.tolerances.c_pct) + " %, R \u00B1" +
                    per_cent(p.tolerances.r_pct) + " %): 5 % bis 95 % von " + std::to_string(monte_carlo_builds) +
                    " Exemplaren",
                "start");
    svg += line(F::left, legend_y + 72, F::left + 36, legend_y + 72, cutoff_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += text(F::left + 46, legend_y + 76, "Grenzfrequenzen FU, FO", "start");
    svg += line(second_column, legend_y + 72, second_column + 36, legend_y + 72, level_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += text(second_column + 46, legend_y + 76, "-3 dB unter der Mitte (exakt)", "start");
    svg += "</g>\n";
    return svg;
}

}  // namespace

std::string response_svg(const ResponsePlot& p) {
    const Span span = span_of(p);
    const std::vector<double> frequencies = curve_frequencies(span);
    const Magnitudes m = magnitudes(p, frequencies);
    const DecibelRange db = decibel_range(p, m);
    const Axes axes(span, db.low, db.high);
    // Far below the range a point stays just under the lower edge, so the clip cuts it.
    const auto y_of_db = [&](double level) { return axes.y(std::max(level, db.low - 10)); };
    return head(p) + grid(span, axes, db) + envelope(axes, frequencies, m, y_of_db) + markers(p, axes) +
           curves(p, axes, frequencies, m, y_of_db) + edges(p, axes) + legend(p) + "</svg>\n";
}

}  // namespace calc
