// shell/mergecommands.h: the item manager's Merge, Merge subclasses, substages and
// subcompartments, and the flow conversions of its Special menu (Convert waste(s), economic to
// environmental flow and back, Monetarize), joined to its window through its command hooks.
#pragma once

// Sets the item manager's hooks of these commands.
void installmergecommands();
