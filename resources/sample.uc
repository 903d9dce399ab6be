//=============================================================================
// LanternPickup: a small sample class for trying the editor.
//=============================================================================
class LanternPickup extends Pickup
    config(Game)
    placeable;

/** How long the lantern burns, in seconds. */
var() config float BurnTime;
var() name LightTag;
var transient bool bLit;

replication
{
    reliable if (Role == ROLE_Authority)
        bLit;
}

/* Turns the light on and starts the clock.
   A block comment may span lines. */
function Ignite(Pawn Holder)
{
    local int Ticks;

    if (bLit || Holder == None)
        return;
    bLit = true;
    Ticks = int(BurnTime * 10.0);
    SetTimer(0.1, true);
    Holder.ClientMessage("The lantern flares up (" $ Ticks $ " ticks).");
    PlaySound(Sound'Pickups.LanternOn', SLOT_Misc);
}

state Burning
{
    function Timer()
    {
        BurnTime -= 0.1;
        if (BurnTime <= 0)
            GotoState('Idle');
    }
}

defaultproperties
{
    BurnTime=120.0
    LightTag=LanternLight
    PickupMessage="You picked up a lantern."
}
