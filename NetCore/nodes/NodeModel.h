#pragma once
// The built-in catalogue of DMX lighting node models and the recognition of a model from the
// names a node announces (Art-Net short and long name, or an MA-Net station name). Pure lookups
// over a table built once; safe from any thread.
//
//   if (const NodeModel* model = qv::NodeModel::detect(node)) show(model->vendor, model->model);
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ArtNodeState;

struct NodeModel {
    enum class Housing { rack, box, din, pocket };

    std::string vendor;
    std::string model;
    int ports = 0;
    Housing housing = Housing::box;
    std::string color;                  // the maker's standard colour name ("yellow", "orange", ...)
    std::vector<std::string> patterns;  // lower-case name fragments, tried in order

    bool operator==(const NodeModel&) const = default;

    // Every model, in lookup order: the specific rows of a maker before its generic row.
    static const std::vector<NodeModel>& catalog();

    // The first row with a pattern that occurs in lower-case "longName | shortName"; nothing when
    // none does. The pointer refers into catalog() and stays valid for the whole process.
    static const NodeModel* detect(const ArtNodeState& node);
    static const NodeModel* detect(std::string_view longName, std::string_view shortName);

    // The MA node row named by an MA-Net station name (blanks and hyphens ignored), or nothing.
    static const NodeModel* detectMA(std::string_view name);
};

}  // namespace qv
