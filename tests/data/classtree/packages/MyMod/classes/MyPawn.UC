class MyPawn extends Engine.Pawn;

var int Score;

function Scored()
{
    Score++;
    Died();
    Log("scored");
}
