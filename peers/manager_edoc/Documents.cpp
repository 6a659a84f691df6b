/*
 * Holds the fixed table of document kinds and looks it up by kind or by path name; the store
 * writes that path into its kind columns, so changing one would orphan stored rows.
 */
#include "Documents.h"

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {
const KindInfo kKinds[] = {
    {Kind::NFe, "nfe", "55", "TspdNFe", "NF-e", "EspdManNFeHandleNotFoundException"},
    {Kind::NFCe, "nfce", "65", "TspdNFCe", "NFC-e", "EspdManNFCeHandleNotFoundException"},
    {Kind::CTe, "cte", "57", "TspdCTe", "CT-e", "EspdManCTeHandleNotFoundException"},
    {Kind::MDFe, "mdfe", "58", "TspdMDFe", "MDF-e", "EspdManMDFeHandleNotFoundException"},
    {Kind::NFSe, "nfse", "", "TspdNFSe", "NFS-e", "EspdManNFSeHandleNotFoundException"},
};
}  // namespace

// The reference points into the static table and stays valid; a kind without an entry gets the
// NF-e one.
const KindInfo& kind_info(Kind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

std::optional<Kind> kind_from_path(std::string_view path) {
  for (const KindInfo& k : kKinds)
    if (text::iequals(path, k.path)) return k.kind;
  return std::nullopt;
}

}  // namespace manager_edoc
