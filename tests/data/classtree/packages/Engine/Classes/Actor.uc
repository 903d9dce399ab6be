class Actor extends Object
    abstract;

var float Health;

event Tick(float DeltaTime);

state Dying
{
Begin:
    Destroy();
}
