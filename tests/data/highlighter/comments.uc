// A line comment with /* inside
class Foo extends Actor; /* a block
that runs */ var int A; /* and another
over three
lines */
/** documentation
  * over three lines
  */
/**/ still documentation
until here */ native;
/* */ /***/ /*/ still a comment
*/ x = "/*"; y = '/*'; // "not a string
/* /* no nesting */ a */
