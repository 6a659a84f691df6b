#pragma once
// The slip engine (unit bolCobranca): titles, parties, bar codes, check digits and bank rules.
#include "bolArquivos.h"
#include "bolCodBar.h"
#include "bolImagem.h"
#include "bolPessoa.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"
#include "bolTipos.h"
#include "bolTitulo.h"
