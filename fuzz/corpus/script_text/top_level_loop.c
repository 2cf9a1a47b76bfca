/* A loop at file scope counts counter up to 100, then main increments it forever and never
   returns. */
int counter;
for (counter = 0; counter < 100; counter++) ;
int main(int argc, char **argv) { while (1) counter++; return counter; }
