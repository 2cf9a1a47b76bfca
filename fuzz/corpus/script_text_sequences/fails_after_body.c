/* gz returns 1, is redefined to return 2 next to an initialiser with no expression, and is then
   called. */
int gz() { return 1; }
%%
int gz() { return 2; } int badz = ;
%%
int vz; vz = gz();
