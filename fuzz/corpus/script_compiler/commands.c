/* Declares globals, then the colon commands remove a, b and v before w is used. */
int a; int b; struct s { int x; } v, w;
:rm a, b
:rm v
w.x = 3;
:-L
?
