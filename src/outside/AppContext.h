#pragma once

#include "DbConnection.h"

class clsTranslate;
class clsUserAuth;

// What a window, control or model works with, handed over in one piece:
// the database, the translator of the user's language and the user's
// rights. An empty member means "none": a null connection, no translator
// (texts stay Dutch), no rights object. The rights object is only carried
// at this level; the code that asks it lies in the libraries above.
struct AppContext {
    // Braces, so that a context that names only some members (designated
    // initializers) needs no word on the others.
    DbConnection connection{};
    clsTranslate *translate = nullptr;
    clsUserAuth *userAuth = nullptr;
};
