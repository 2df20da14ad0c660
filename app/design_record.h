// One design as the named fields of JSON and CSV. The fields are one table: each row its name
// and where its value comes from, in the order they are written; the names and their order
// are the ones the manual pages list, and a script may rely on them. Texts are the figures
// exactly as the text output shows them (units in the name where the unit is fixed, in the
// text where the text chooses it); numbers are the same figures as doubles in SI units (Hz,
// ohm, farad, per cent).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/calc/analysis.h"
#include "app/calc/record_format.h"
#include "design.h"

namespace app {

// Everything a design's fields are read from, the figures more than one field needs worked
// out once.
struct DesignFigures {
    const Asked& asked;
    const Parameters& values;
    const Design& design;
    const calc::Analysis& analysis;
    const DesignOptions& options;
    PanelFigures shown;
    calc::BandEdges exact_edges, part_edges;
    double exact_gain, exact_db, part_gain, part_db;

    DesignFigures(const Asked& asked, const Parameters& values, const Design& design, const calc::Analysis& analysis,
                  const DesignOptions& options);
};

struct RecordField {
    std::string_view name;
    void (*value)(const DesignFigures& figures, calc::FieldValue& out);
};

std::span<const RecordField> record_fields();
std::span<const std::string_view> record_field_names();

// The values of one design's fields, their texts kept from one design to the next.
class DesignRecord {
public:
    DesignRecord();
    void fill(const DesignFigures& figures);
    std::span<const calc::FieldValue> values() const { return values_; }

private:
    std::vector<calc::FieldValue> values_;
};

}  // namespace app
