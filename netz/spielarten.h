#pragma once
// The game types this game's rooms run, entered into the rooms' game-neutral list (netz/kern
// knows no game of its own). The game, the tools and the tests call it before rooms open.
namespace Spielarten {

// "rennen" (races, grands prix and battles): the race client, with the base server half as a
// stand-in that opens rooms and seats players until RennenServer::registrieren() puts the real
// race server in its place. A second call changes nothing.
void eintragen();

}  // namespace Spielarten
