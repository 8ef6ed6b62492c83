#pragma once

// Makes the controls' own "res:" images (eyedroppers, ink stops, pop-out
// arrows) known to the resource system; cheap to call again.
void initEditControlImages();
