/* Declares int n with external linkage and points r at it, then redeclares n static; main takes
   sizeof r. */
int n;
int *r = &n;
static int n;
int main(void) {
    sizeof r;
    return 0;
}
