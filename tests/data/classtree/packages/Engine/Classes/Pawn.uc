class Pawn extends actor;

function Died()
{
}
