#pragma once
// Merging PDF files, the job of the PDF split-merge component: the inputs, as one text of paths
// separated by "|", are joined page by page, in order, into one output file.
#include <string>

namespace shell {

// Raises Exception when an input cannot be read, the output cannot be written, or there is no
// input at all.
void MergePdfs(const std::string& inputsSeparatedByBar, const std::string& output);

// True when the library that merges loads with its entry; never raises.
bool MergeLibraryLoads();

}  // namespace shell
