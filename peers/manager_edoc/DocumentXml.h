#pragma once
// XML of the documents the server holds, each on one line: the signed document, the
// authorised-document envelope (document + protocol) and the cancellation envelope.
#include <string>

#include "Documents.h"

namespace manager_edoc {

// The envelope when the document was authorised (or later cancelled or closed), else the
// document alone.
std::string document_xml(const Document& doc);
// The cancellation envelope; empty when the document was not cancelled.
std::string cancellation_xml(const Document& doc);

}  // namespace manager_edoc
