#pragma once
// The printed form of a document (DANFE, DACTE, DAMDFE ...) as a one-page PDF.
#include <string>

#include "Documents.h"

namespace manager_edoc {

// free_text is printed as a banner (for instance "SEGUNDA VIA").
std::string document_pdf(const Document& doc, const std::string& free_text);

}  // namespace manager_edoc
