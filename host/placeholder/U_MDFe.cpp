/*
 * Builds a form that holds no more than its name, its caption and a translator with that caption
 * in three languages. The translator joins the shared dispatcher only when the library data module
 * exists.
 */
#include "U_MDFe.h"

#include "U_Datamodule_Library.h"

TF_MDFe* F_MDFe = nullptr;

TF_MDFe::TF_MDFe(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_MDFe");
  SetCaption("Manifesto Eletrônico de Documentos Fiscais - MDFe");
  siLang_F_MDFe = new TsiLang(this);
  siLang_F_MDFe->SetName("siLang_F_MDFe");
  siLang_F_MDFe->AddCaption("F_MDFe", {"Manifesto Eletrônico de Documentos Fiscais - MDFe",
                                       "Manifiesto Electrónico de Documentos Fiscales - MDFe",
                                       "Electronic Manifest of Fiscal Documents - MDFe"});
  if (DataModule_Library) siLang_F_MDFe->SetDispatcher(DataModule_Library->siLangDispatcher_Main);
}
