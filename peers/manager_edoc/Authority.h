#pragma once
// What the tax authority checks in a document before it authorises it: its own access key against
// the document's fields, the access keys it references, and the NF-e totals against its items.
// Each refusal carries the authority's status code and text.
#include <optional>
#include <string>
#include <vector>

#include "AccessKey.h"
#include "Documents.h"
#include "Tx2.h"

namespace manager_edoc {

struct Refusal {
  std::string cstat;
  std::string motivo;
};

// `head` is the document's header section, `parts` the sections attached to it (the CT-e and
// MDF-e groups that follow the header); `year` is the current year.
std::optional<Refusal> authority_refusal(Kind kind, const AccessKey& key, const Tx2Section& head,
                                         const std::vector<const Tx2Section*>& parts, int year);

// The totals group of an NF-e against the sums of its items ("INCLUIRITEM" sections).
std::optional<Refusal> nfe_totals_refusal(const Tx2Section& head);

}  // namespace manager_edoc
