#pragma once
// Pictures of the online HUD and the results boards for the snapshot tool: "demo/online/rennen"
// (mid-race HUD over the farm track), "demo/online/ergebnis", "demo/online/gp",
// "demo/online/gp_ende" and "demo/online/battle".
class OnlineGalerie {
public:
    static void register_scenes();
};
