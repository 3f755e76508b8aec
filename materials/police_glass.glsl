// Police car glass: dark blue-tinted panes with a sky reflection brightening towards the roof line
// and at grazing angles; vertices with UV2.x = 1 are the door mirrors' panes, drawn in the same
// call as the fleet's glass draws them. The fleet glass's code (one compiled program for both)
// with its police look.
code_of fleet_glass;
preset police = true;
