// The root of every class.
class Object
    native;

var native int ObjectFlags;

struct Vector
{
    var float X, Y, Z;
};

enum ENetRole
{
    ROLE_None,
    ROLE_Authority
};

native static final function Log(string S);
