/* pz is prototyped, then defined as doubling next to an initialiser with no expression, then
   defined as tripling, and finally called with 5. */
int pz(int a);
%%
int pz(int a) { return a * 2; } int bad = ;
%%
int pz(int a) { return a * 3; }
%%
out("%d", pz(5));
