/*
 * Enters "rennen" with factories for its server and client halves, unless that name is already
 * listed.
 */
#include "netz/spielarten.h"

#include "netz/kern/spiele.h"
#include "netz/rennen_client.h"

void Spielarten::eintragen() {
    if (Spiele::finden("rennen")) return;
    Spiele::eintragen("rennen", SpielTyp{"Rennen", 8, [] { return std::make_unique<SpielServer>(); },
                                         [] { return std::make_unique<RennenClient>(); }});
}
