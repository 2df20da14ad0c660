#include "response_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace calc {

namespace {

// Where things lie in the picture, in its own pixels.
struct PlotFrame {
    static constexpr int width = 820, height = 560;
    static constexpr int left = 80, right = 790, top = 50, bottom = 420;  // the plot area
};
using F = PlotFrame;

// The curves' colours, distinct from everything else drawn.
constexpr const char* exact_colour = "#1c64d4";
constexpr const char* standard_colour = "#e8590c";
constexpr const char* cutoff_colour = "#9c36b5";
constexpr const char* level_colour = "#2f9e44";

// Points on each curve: at this many the polyline's corners are below a pixel.
constexpr int curve_points = 600;
// 20·log10(1/√2): the half-power level below the centre gain.
constexpr double three_db = -3.0102999566398120;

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

std::string number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    return buf;
}

// 1 Hz, 20 Hz, 1 kHz, 2 MHz: the tick labels of decades.
std::string frequency_label(double hz) {
    const char* unit = "Hz";
    if (hz >= 1e6) {
        hz /= 1e6;
        unit = "MHz";
    } else if (hz >= 1e3) {
        hz /= 1e3;
        unit = "kHz";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g %s", hz, unit);
    return buf;
}

class Axes {
public:
    Axes(double f_low, double f_high, double db_low, double db_high)
        : l0_(std::log10(f_low)), l1_(std::log10(f_high)), db_low_(db_low), db_high_(db_high) {}
    double x(double f) const { return F::left + (std::log10(f) - l0_) / (l1_ - l0_) * (F::right - F::left); }
    double y(double db) const { return F::top + (db_high_ - db) / (db_high_ - db_low_) * (F::bottom - F::top); }

private:
    double l0_, l1_, db_low_, db_high_;
};

std::string line(double x1, double y1, double x2, double y2, const char* colour, double width,
                 const char* extra = "") {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
           number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"" + extra + "/>\n";
}

// The plot area as a rectangle's attributes.
std::string plot_area_attributes() {
    return "x=\"" + std::to_string(F::left) + "\" y=\"" + std::to_string(F::top) + "\" width=\"" +
           std::to_string(F::right - F::left) + "\" height=\"" + std::to_string(F::bottom - F::top) + "\"";
}

std::string text(double x, double y, std::string_view content, const char* anchor, const char* extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           escaped(content) + "</text>\n";
}

}  // namespace

std::string response_svg(const ResponsePlot& p) {
    const double f_low = std::min(p.fu_hz, p.fo_hz) / 10, f_high = std::max(p.fu_hz, p.fo_hz) * 10;
    const double ratio = f_high / f_low;

    // The dB range: from above both peaks down to the lower curve's least within the range, but
    // not more than 80 dB below the peak, in whole steps of 10 dB.
    const double peak = std::max(decibels(centre_gain(p.exact)), decibels(centre_gain(p.standard)));
    // Each curve's points, worked out once for the range and for the curves drawn.
    std::vector<double> frequencies, exact_db, standard_db;
    double least = peak;
    for (int i = 0; i <= curve_points; ++i) {
        frequencies.push_back(f_low * std::pow(ratio, double(i) / curve_points));
        exact_db.push_back(decibels(gain_at(p.exact, frequencies.back())));
        standard_db.push_back(decibels(gain_at(p.standard, frequencies.back())));
        least = std::min({least, exact_db.back(), standard_db.back()});
    }
    const double db_high = 10 * std::ceil((peak + 2) / 10);
    const double db_low = std::max(10 * std::floor(least / 10), db_high - 90);
    const double db_step = db_high - db_low > 60 ? 20 : 10;
    const Axes axes(f_low, f_high, db_low, db_high);

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(F::width) +
           "\" height=\"" + std::to_string(F::height) + "\" viewBox=\"0 0 " + std::to_string(F::width) + " " +
           std::to_string(F::height) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<title>" + escaped(p.title) + "</title>\n";
    svg += "<defs><clipPath id=\"plot-area\"><rect " + plot_area_attributes() + "/></clipPath></defs>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += text(F::width / 2.0, 30, p.title, "middle", " font-size=\"16\"");

    // Grid and ticks: every decade labelled, 2 to 9 between them lighter; every dB step.
    svg += "<g id=\"grid\">\n";
    for (double decade = std::pow(10.0, std::floor(std::log10(f_low))); decade <= f_high; decade *= 10) {
        for (int k = 1; k <= 9; ++k) {
            const double f = decade * k;
            if (f < f_low * (1 - 1e-9) || f > f_high * (1 + 1e-9)) continue;
            const double x = axes.x(f);
            svg += line(x, F::top, x, F::bottom, k == 1 ? "#cccccc" : "#ebebeb", 1);
            svg += line(x, F::bottom, x, F::bottom + (k == 1 ? 7 : 4), "#000000", 1);
            if (k == 1) svg += text(x, F::bottom + 22, frequency_label(f), "middle");
        }
    }
    for (double db = db_low; db <= db_high + 1e-9; db += db_step) {
        const double y = axes.y(db);
        svg += line(F::left, y, F::right, y, "#cccccc", 1);
        svg += line(F::left - 7, y, F::left, y, "#000000", 1);
        char label[32];
        std::snprintf(label, sizeof label, "%.0f dB", db);
        svg += text(F::left - 10, y + 4, label, "end");
    }
    svg += "</g>\n";
    svg += "<rect " + plot_area_attributes() + " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += text((F::left + F::right) / 2.0, F::bottom + 44, "Frequenz (Hz, logarithmisch)", "middle");
    svg += text(18, (F::top + F::bottom) / 2.0, "Betrag (dB)", "middle",
                (" transform=\"rotate(-90 18 " + number((F::top + F::bottom) / 2.0) + ")\"").c_str());

    // The cut-offs asked for, and the half-power level of the exact filter.
    svg += "<g id=\"markers\" clip-path=\"url(#plot-area)\">\n";
    for (double f : {std::min(p.fu_hz, p.fo_hz), std::max(p.fu_hz, p.fo_hz)}) {
        svg += line(axes.x(f), F::top, axes.x(f), F::bottom, cutoff_colour, 1.5, " stroke-dasharray=\"6 4\"");
    }
    const double level = decibels(centre_gain(p.exact)) + three_db;
    svg += line(F::left, axes.y(level), F::right, axes.y(level), level_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += "</g>\n";
    svg += text(axes.x(std::min(p.fu_hz, p.fo_hz)) - 4, F::top + 14, "FU", "end", (std::string(" fill=\"") + cutoff_colour + "\"").c_str());
    svg += text(axes.x(std::max(p.fu_hz, p.fo_hz)) + 4, F::top + 14, "FO", "start", (std::string(" fill=\"") + cutoff_colour + "\"").c_str());
    svg += text(F::right - 4, axes.y(level) - 5, "-3 dB", "end", (std::string(" fill=\"") + level_colour + "\"").c_str());

    // The two curves.
    svg += "<g id=\"curves\" clip-path=\"url(#plot-area)\" fill=\"none\" stroke-linejoin=\"round\">\n";
    struct Curve {
        const std::vector<double>& db;
        const char* colour;
        const char* id;
        double width;
    };
    // The standard one narrower and on top, so that both show where they lie together.
    for (const Curve& c : {Curve{exact_db, exact_colour, "exact", 4.5}, Curve{standard_db, standard_colour, "standard", 2}}) {
        svg += "<polyline id=\"";
        svg += c.id;
        svg += "\" stroke-width=\"" + number(c.width) + "\" stroke=\"";
        svg += c.colour;
        svg += "\" points=\"";
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            // Far below the range a point stays just under the lower edge, so the clip cuts it.
            const double db = std::max(c.db[i], db_low - 10);
            if (i) svg += ' ';
            svg += number(axes.x(frequencies[i])) + "," + number(axes.y(db));
        }
        svg += "\"/>\n";
    }
    svg += "</g>\n";

    // The legend, below the axes.
    svg += "<g id=\"legend\">\n";
    const double legend_y = F::bottom + 78;
    svg += line(F::left, legend_y, F::left + 36, legend_y, exact_colour, 4.5);
    svg += text(F::left + 46, legend_y + 4, p.exact_label, "start");
    svg += line(F::left, legend_y + 24, F::left + 36, legend_y + 24, standard_colour, 2);
    svg += text(F::left + 46, legend_y + 28, p.standard_label, "start");
    svg += line(F::left + 430, legend_y, F::left + 466, legend_y, cutoff_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += text(F::left + 476, legend_y + 4, "Grenzfrequenzen FU, FO", "start");
    svg += line(F::left + 430, legend_y + 24, F::left + 466, legend_y + 24, level_colour, 1.5, " stroke-dasharray=\"6 4\"");
    svg += text(F::left + 476, legend_y + 28, "-3 dB unter der Mitte (exakt)", "start");
    svg += "</g>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace calc
