unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if (12.5 > 10) and (3 = 3) then
     Result := 1;
end; 
end. 
