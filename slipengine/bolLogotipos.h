#pragma once
// The pictures of the forms' logo slots: a neutral picture per bank, its code and name as text in
// a frame (no bank's own mark). Made once per bank and shared by every form.
#include <memory>

#include "report/Document.h"

// A picture of Largura x Altura pixels.
std::shared_ptr<const report::ImageData> LogotipoBanco(int CodigoBanco, int Largura, int Altura);
