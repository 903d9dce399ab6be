class Object;

var int Root;
