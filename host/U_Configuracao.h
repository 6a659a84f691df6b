#pragma once
// Settings of the installation that the module reads: never written in the routines that use them.
#include <string>

// The built-in part of the text scrambler's key: the environment variable NORVA_CHAVE_CRIPTOGRAFIA
// when set, else the value every installation was shipped with.
std::string ChaveCriptografiaInterna();

// The password of the role NORVA_USER for a connection the module opens itself, read from the
// installation's settings beside the database file (see oracle::RolePasswordSetting). Empty when
// the installation sets none. Never shown or logged.
std::string SenhaRoleNorvaUser(const std::string& CaminhoBanco);
